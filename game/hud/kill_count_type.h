// The kill counter's header styles.
#pragma once

enum class UI_KillCountType { CoinHeader = 0, NaguraHeader = 1, SlotHeader = 2, None = 3 };
