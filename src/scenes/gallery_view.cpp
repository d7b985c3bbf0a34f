/*
 * Lays the picture list out over a fixed set of reusable slots and drives one music source. Start
 * shows the first page and track; after that the buttons change both through ShowPage and
 * NextMusic. Update compares the pointer with the same slot centres that ShowPage used, so drawing
 * and naming agree.
 */
#include "scenes/gallery_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio_source.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/input.h"

namespace underdig {

void GalleryView::Start() {
  ShowPage(0);
  PlayTrack(tracks.empty() ? -1 : 0);
}

// Rounds up: 41 pictures at 40 a page give (41 + 39) / 40 = 2. An empty list still counts as one
// page, which keeps the modulo in NextPage and PreviousPage valid.
int GalleryView::PageCount() const {
  const int perPage = kColumns * kRows;
  return std::max(1, (static_cast<int>(pictures.size()) + perPage - 1) / perPage);
}

// The grid is centred on x = 0: columns 0 to 9 run from -6.75 to 6.75. Rows go downwards, from y =
// 2.4 for row 0 to -2.1 for row 3.
void GalleryView::SlotCenter(int i, float& x, float& y) {
  const int col = i % kColumns, row = i / kColumns;
  x = (col - (kColumns - 1) / 2.0f) * kSpacing;
  // Between the page line at the top and the name line above the buttons.
  y = ((kRows - 1) / 2.0f - row) * kSpacing + 0.15f;
}

void GalleryView::ShowPage(int page) {
  page_ = std::clamp(page, 0, PageCount() - 1);
  const size_t first = static_cast<size_t>(page_) * kColumns * kRows;
  for (size_t i = 0; i < slots.size(); ++i) {
    engine::SceneObject* o = slots[i];
    // Slots past the end of the list on the last page get null and are hidden.
    const engine::Sprite* s = first + i < pictures.size() ? pictures[first + i] : nullptr;
    o->SetActive(s != nullptr);
    if (!s) continue;
    o->GetComponent<engine::SpriteRenderer>()->sprite = s;
    // Big pictures (buildings, the sky) shrink into their slot; cells keep one unit.
    const float w = s->w / s->pixelsPerUnit, h = s->h / s->pixelsPerUnit;
    // The longer side decides: a picture 5 units wide gets 1.25 / 5 = 0.25, while one of 1 unit
    // stays at 1 and is not enlarged.
    const float k = std::min(1.0f, kSlot / std::max(w, h));
    o->localScale = {k, k};
    float x = 0, y = 0;
    SlotCenter(static_cast<int>(i), x, y);
    // Centre the picture on its slot whatever its pivot.
    o->localPosition = {x + (s->pivotX - 0.5f) * w * k, y + (s->pivotY - 0.5f) * h * k, 0};
  }
  if (txPage)
    txPage->text = "Page " + std::to_string(page_ + 1) + " of " + std::to_string(PageCount()) + " - " +
                   std::to_string(pictures.size()) + " pictures";
}

void GalleryView::NextMusic() {
  const int n = static_cast<int>(tracks.size());
  // From silence track_ is -1, so the next is 0; after the last track it returns to -1.
  PlayTrack(track_ + 1 < n ? track_ + 1 : -1);
}

void GalleryView::PlayTrack(int track) {
  track_ = track >= 0 && track < static_cast<int>(tracks.size()) ? track : -1;
  if (music) {
    music->Stop();
    music->clip = track_ >= 0 ? tracks[track_] : nullptr;
    if (music->clip) music->Play();
  }
  UpdateMusicLabel();
}

void GalleryView::UpdateMusicLabel() {
  if (!txMusic) return;
  if (tracks.empty()) {
    txMusic->text = "No music";
  } else if (track_ < 0) {
    txMusic->text = "Music off";
  } else {
    txMusic->text = "Track " + std::to_string(track_ + 1) + " of " + std::to_string(tracks.size());
  }
}

void GalleryView::Update() {
  if (!txName || !engine::Camera::main) return;
  if (engine::IsPointerOverUi()) {
    txName->text.clear();
    return;
  }
  const engine::Vec2 w = engine::Camera::main->ScreenToWorld(Input::mousePosition());
  std::string name;
  for (size_t i = 0; i < slots.size(); ++i) {
    // A hidden slot may still hold the sprite of an earlier page, so it must not be named.
    if (!slots[i]->ActiveSelf()) continue;
    float x = 0, y = 0;
    SlotCenter(static_cast<int>(i), x, y);
    // Tests the whole grid cell, not the picture's outline, so small pictures are easy to hit.
    if (std::fabs(w.x - x) <= kSpacing / 2 && std::fabs(w.y - y) <= kSpacing / 2) {
      const engine::Sprite* s = slots[i]->GetComponent<engine::SpriteRenderer>()->sprite;
      name = s->name + "  " + std::to_string(s->w) + " x " + std::to_string(s->h);
      break;
    }
  }
  txName->text = name;
}

}  // namespace underdig
