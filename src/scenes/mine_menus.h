#pragma once

namespace underdig {

namespace engine {
class Scene;
}

class Art;
class MenuMngr;
class Roby;

// The game scene's trading menus: gas station, cargo (the store's first
// page) and the upgrade page.
void BuildTradeMenus(engine::Scene& scene, const Art& art, MenuMngr& menus, Roby& roby);
// Save, pause with the sound switches, quit confirmation and bank.
void BuildGameMenus(engine::Scene& scene, MenuMngr& menus, Roby& roby);

}  // namespace underdig
