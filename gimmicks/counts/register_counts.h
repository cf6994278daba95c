#pragma once

// Registers the enemy-count kit's types (namespace Orvane::Tobrin) as "Orvane.Tobrin.<Name>".
void RegisterCountsTypes();
