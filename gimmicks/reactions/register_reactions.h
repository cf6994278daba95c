// Registers the chain-reaction kit's types for prefabs, under the kit's namespace.
#pragma once

void RegisterReactionsTypes();
