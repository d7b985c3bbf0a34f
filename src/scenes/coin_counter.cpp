/*
 * Compares the profile's coins with the last value seen on each Update, and either starts a
 * count-up or writes the lower number at once.
 */
#include "scenes/coin_counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/time.h"
#include "platform/engine/ui_text.h"
#include "world/us.h"

namespace underdig {

int CoinCounter::Shown(int from, int to, float fraction) {
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  // Slows towards the end: halfway from 100 to 200, eased is 0.75 and 175 shows.
  const float eased = 1.0f - (1.0f - f) * (1.0f - f);
  return from + static_cast<int>(std::lround(static_cast<double>(to - from) * eased));
}

void CoinCounter::Update() {
  if (!US::ins || !txCoinCount) return;
  const int coins = US::ins->iCoinCount;
  if (!started_) {
    // The first value is only noted, so coins already owned do not count up from zero.
    started_ = true;
    from_ = to_ = coins;
    return;
  }
  if (coins != to_) {
    if (coins > to_) {
      // From what shows now, so a second gain during a count goes on smoothly.
      from_ = counting_ ? Shown(from_, to_, elapsed_ / kCountTime) : to_;
      elapsed_ = 0;
      counting_ = true;
    } else {
      // Spent: the number drops at once.
      counting_ = false;
      txCoinCount->text = std::to_string(coins);
    }
    // Must come after from_ is worked out, which needs the old target.
    to_ = coins;
  }
  if (!counting_) return;
  elapsed_ += engine::Time::deltaTime;
  if (elapsed_ >= kCountTime) {
    counting_ = false;
    txCoinCount->text = std::to_string(to_);
    return;
  }
  txCoinCount->text = std::to_string(Shown(from_, to_, elapsed_ / kCountTime));
}

}  // namespace underdig
