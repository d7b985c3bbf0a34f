#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/game_mngr.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "platform/headless/headless_host.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

// A returning player in game 4, past the tutorial, on the surface of the
// real game scene; cells can be set to what a test needs.
class PlayTest : public SceneTest {
 protected:
  using States = Roby::RobyStates;
  using Types = CellInfo::CellTypes;
  using Items = CellInfo::CellSubTypes;

  explicit PlayTest(int width = 1280, int height = 720, RuntimePlatform kind = RuntimePlatform::Desktop)
      : host(width, height, kind) {
    ReturningPlayer();
    host.LoadScene(MineScene::kName);
    host.PointerMove({640, 400});  // over the world, not a control
    host.StepSeconds(0.5f);        // the button bar has slid in
  }
  Roby& roby() { return *Roby::ins; }
  US& us() { return *US::ins; }
  Cell* CellAt(int x, int y) { return ParcelMngr::ins->GetCell(x, y); }
  void Put(int x, int y, Types type, Items item = Items::None, float health = 10) {
    if (!CellAt(x, y)) ParcelMngr::ins->MoveTo(static_cast<float>(x), static_cast<float>(y));
    Cell* c = CellAt(x, y);
    ASSERT_NE(c, nullptr) << x << "," << y;
    CellInfo& ci = *c->cellInfo;
    ci.SetCellType(type, true);
    ci.SetCellSubType(item, true);
    ci.SetHealthMax(health, true);
    ci.SetHealth(health, true);
    ci.SetRevealed(true, true);
    c->SetCellInfo(&ci, x, y);
  }
  // Robot resting in an open cell underground.
  void RestAt(int x, int y) {
    Put(x, y, Types::Dirt_Bg);
    roby().gameObject->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
    roby().ChangeRobyState(States::Ready);
    roby().UpdateCurPos(static_cast<float>(x), static_cast<float>(y));
  }
  engine::Vec3 Pos() { return roby().gameObject->localPosition; }
  engine::Vec3 CamPos() { return engine::Camera::main->gameObject->localPosition; }
  bool Paused() { return GameMngr::ins->bPaused; }

  HeadlessHost host;
};

// The focused button's name and the name of the panel that has the keys,
// "none" when there is none.
inline std::string FocusedName() {
  const engine::UiButton* b = engine::UiFocus::Focused();
  return b ? b->gameObject->name : "none";
}
inline std::string ScopeName() {
  const engine::UiFocusScope* s = engine::UiFocus::Scope();
  return s ? s->gameObject->name : "none";
}

}  // namespace underdig
