#pragma once
#include <array>
#include <vector>

namespace underdig {

class US;

// The milestones a game can reach, judged by its records and profile. Each
// is earned once per game and kept in the records' bits, so it is saved and
// lost exactly as the rest of the game is.
class Achievements {
 public:
  struct Achievement {
    const char* name;       ///< shown on its toast and under its badge
    const char* condition;  ///< what earns it, shown while it is locked
  };
  static constexpr int kCount = 19;
  static const std::array<Achievement, kCount>& List();

  // Whether the game now meets achievement i.
  static bool Met(int i, const US& us);
  // Marks every achievement newly met in the records; the ones marked, in order.
  static std::vector<int> Update(US& us);
};

}  // namespace underdig
