#include "game/player/player.h"

void Player::Init(Main&, Level&) {}

void Player::SetHand(const std::string& handName, Level&) { handName_ = handName; }

void Player::ShakeCamera(float, float) {}
