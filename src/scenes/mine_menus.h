#pragma once

namespace underdig {

namespace engine {
class Scene;
}

class Art;
class MenuMngr;
class RecordsPage;
class Roby;

// The game scene's trading menus: gas station, cargo (the store's first
// page) and the upgrade page.
void BuildTradeMenus(engine::Scene& scene, const Art& art, MenuMngr& menus, Roby& roby);
// Save, pause with the sound switches, quit confirmation and bank.
// The pause menu's Records button opens records over it.
void BuildGameMenus(engine::Scene& scene, MenuMngr& menus, Roby& roby, RecordsPage& records);

}  // namespace underdig
