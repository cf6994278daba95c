#pragma once

// Registers the look, animation and display scripts under their plain names.
void RegisterLookScriptsTypes();
