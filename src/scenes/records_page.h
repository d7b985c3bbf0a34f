#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "world/achievements.h"
#include "world/cell_info.h"

namespace underdig {

namespace engine {
class Scene;
class UiButton;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

class Art;
class MenuAnim;
class Records;

// The Records page of one game: its figures, the minerals it dug by kind and
// its badges (locked ones grey; a badge pressed names what earns it). The
// same page serves the pause menu and the slot menu; the keyboard and a
// controller move over the badges and Close.
class RecordsPage : public engine::Component {
 public:
  static constexpr int kLines = 12;  ///< record lines in the left column

  MenuAnim* maRecords = nullptr;
  engine::UiText* txTitle = nullptr;
  std::array<engine::UiText*, kLines> listTxLabel{};
  std::array<engine::UiText*, kLines> listTxValue{};
  std::array<engine::UiImage*, CellInfo::MineralCount> listImgMineral{};
  std::array<engine::UiText*, CellInfo::MineralCount> listTxMineral{};
  std::array<engine::UiButton*, Achievements::kCount> listBtnBadge{};
  std::array<engine::UiImage*, Achievements::kCount> listImgBadge{};
  engine::UiText* txBadgeName = nullptr;
  engine::UiText* txBadgeCondition = nullptr;
  engine::UiButton* btnClose = nullptr;
  std::function<void()> onClose;  ///< after Close: back to the menu it came from

  // Builds the hidden page in the scene.
  static RecordsPage* Build(engine::Scene& scene, const Art& art);

  // Fills the page with a game's records and slides it in.
  void Show(const std::string& title, const Records& records, int iBestSale);
  void Hide();
  void BtnBadgeClick(int i);
  void BtnCloseClick();
  bool IsShown() const;

  // "1h 05m", "12m 30s": time played for a player.
  static std::string PlayTime(int seconds);
  // The figures of the left column, label and value.
  static std::array<std::pair<std::string, std::string>, kLines> Lines(const Records& r, int iBestSale);

 private:
  std::array<const engine::Sprite*, Achievements::kCount> badge_{}, locked_{};
  std::array<const engine::Sprite*, CellInfo::MineralCount> mineral_{};
  const engine::Sprite* unknown_ = nullptr;
  std::int32_t earned_ = 0;
  bool shown_ = false;
};

}  // namespace underdig
