// UserData: the player's progress, kept in the scrambled file "user_data.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/player_prefs.h"
#include "engine/core/reflection.h"
#include "game/data/hand_master.h"

struct UserData {
  // Fields in declaration order, which is the order of the saved JSON keys.
  std::string handName;
  int level = 0;     // index of the next level to play; keeps growing past the table's end
  int version = 1;
  int killCount = 0;
  std::vector<std::string> handNames;
  std::vector<std::string> skippedHandNames;

  static constexpr const char* _fileName = "user_data.txt";
  static constexpr int _minVersion = 1;
  // The scrambling key: the bytes of an 8-character ASCII text from the build settings.
  static std::vector<std::uint8_t> _key;
  // Sets the key from its text; false (key unchanged) unless it is 8 ASCII characters.
  static bool SetKey(const std::string& text);

  // Loads the saved record or makes a new one (taking over the old preference keys), and saves.
  static UserData Load(engine::PlayerPrefs& prefs);
  // Brings the owned and worn hands in line with the catalogue (does not save).
  void Validate(const MasterData& master);
  void Save() const;
  void Delete() const;
  void ClearLevel();
  void FailLevel() const;

  static void Reflect(engine::TypeBuilder<UserData>& t);
};

void RegisterUserDataTypes();
