// Registers the enemy's types beyond Enemy itself: the kill type and the segmented figure.
#pragma once

void RegisterEnemyTypes();
