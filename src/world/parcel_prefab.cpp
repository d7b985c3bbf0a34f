/*
 * Assembles one parcel as a tree of scene objects: a root, a child per row, a child per cell, and
 * three picture layers under each cell. Make wraps Build for later calls, so every call yields a
 * separate tree.
 */
#include "world/parcel_prefab.h"

#include <string>

#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "world/cell.h"
#include "world/cell_line.h"
#include "world/parcel.h"

namespace underdig {

namespace {

engine::SceneObject* Layer(engine::Scene& scene, engine::SceneObject* cell, const char* name,
                           const char* layer) {
  engine::SceneObject* go = scene.CreateObject(name, cell);
  go->AddComponent<engine::SpriteRenderer>()->sortingLayerName = layer;
  return go;
}

}  // namespace

engine::SceneObject* ParcelPrefab::Build(engine::Scene& scene, engine::SceneObject* parent, int w, int h) {
  engine::SceneObject* root = scene.CreateObject("Parcel", parent);
  Parcel* parcel = root->AddComponent<Parcel>();
  for (int j = 0; j < h; ++j) {
    engine::SceneObject* row = scene.CreateObject("CellLine_" + std::to_string(j), root);
    CellLine* line = row->AddComponent<CellLine>();
    for (int i = 0; i < w; ++i) {
      engine::SceneObject* go = scene.CreateObject("Cell_" + std::to_string(i), row);
      // Column offsets rise to the right and row offsets fall downwards, so row 0 is the top. The
      // halves are integer divisions: w = 9 gives columns -4..4, w = 8 gives -4..3.
      go->localPosition = {static_cast<float>(i - w / 2), static_cast<float>(h / 2 - j), 0.0f};
      engine::SceneObject* bg = Layer(scene, go, "Bg", "CellBg");
      engine::SceneObject* env = Layer(scene, go, "Env", "CellEnv");
      engine::SceneObject* fr = Layer(scene, go, "Fr", "CellFr");
      line->listCell.push_back(go->AddComponent<Cell>(bg, env, fr));
    }
    // Appended in loop order, so listCellLine[j]->listCell[i] is the cell at column i, row j.
    parcel->listCellLine.push_back(line);
  }
  return root;
}

engine::Prefab ParcelPrefab::Make(int w, int h) {
  // Width and height are captured by value, so the prefab stays valid after Make returns.
  return [w, h](engine::Scene& scene, engine::SceneObject* parent) { return Build(scene, parent, w, h); };
}

}  // namespace underdig
