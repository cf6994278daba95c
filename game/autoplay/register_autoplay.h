// Registers the autoplay bot's level markers for prefabs.
#pragma once

void RegisterAutoplayTypes();
