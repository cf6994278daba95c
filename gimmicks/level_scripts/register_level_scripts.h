#pragma once

// Registers the one-off level scripts under their plain names.
void RegisterLevelScriptsTypes();
