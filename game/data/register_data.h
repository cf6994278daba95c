// Registers the user record and the hand catalogue's and reward's records.
#pragma once

void RegisterDataTypes();
