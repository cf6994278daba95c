// Registers the contact broadcasters for prefabs.
#pragma once

void RegisterBroadcastTypes();
