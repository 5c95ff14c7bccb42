// The shop's purchases, paid and applied in the battle; see Form5.h.
#include <limits>

#include "battle/Captions.h"
#include "battle/Form5.h"

namespace {

constexpr std::int32_t kMaxBombs = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBombsSold = 3;
constexpr double kShortFuseMs = 400;

}  // namespace

bool Form5::Pay(double price) {
  if (rules::CaptionNumber(Label1.Caption()) < price) return false;
  state.Money -= price;
  return true;
}

bool Form5::BuyPistol(double price, const rules::Pistol& pistol) {
  if (!Pay(price)) return false;
  state.WeaponDamage = pistol.weapon_damage;
  state.ClipBarStep = pistol.clip_bar_step;
  ShowMoney();
  return true;
}

// A fuse that is burning restarts: that bomb goes off 400 ms after the
// purchase.
bool Form5::BuyBombs(double price) {
  if (!Pay(price)) return false;
  // The supply stops at the largest count it can hold.
  state.Bombs = state.Bombs > kMaxBombs - kBombsSold ? kMaxBombs : state.Bombs + kBombsSold;
  Timer4.SetInterval(kShortFuseMs);
  ShowMoney();
  return true;
}
