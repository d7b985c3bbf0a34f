#pragma once
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig::engine {
class AudioSource;
struct AudioClip;
class SceneObject;
class UiText;
struct Sprite;
}  // namespace underdig::engine

namespace underdig {

// Shows the pictures of the game a page at a time on a grid of world cells,
// names the one under the pointer, and pages and plays music on request.
class GalleryView : public engine::Behaviour {
 public:
  static constexpr int kColumns = 10;
  static constexpr int kRows = 4;
  static constexpr float kSpacing = 1.5f;  ///< world units between picture centres
  static constexpr float kSlot = 1.25f;    ///< largest picture size on the grid, world units

  std::vector<const engine::Sprite*> pictures;
  std::vector<engine::SceneObject*> slots;  ///< kColumns * kRows sprite objects, row by row from the top
  engine::UiText* txName = nullptr;         ///< name of the picture under the pointer
  engine::UiText* txPage = nullptr;
  engine::UiText* txMusic = nullptr;
  engine::AudioSource* music = nullptr;
  std::vector<const engine::AudioClip*> tracks;  ///< the music button steps through them, then silence

  void Start() override;
  void Update() override;

  int PageCount() const;
  int Page() const { return page_; }
  void ShowPage(int page);
  void NextPage() { ShowPage((page_ + 1) % PageCount()); }
  void PreviousPage() { ShowPage((page_ + PageCount() - 1) % PageCount()); }
  // The next track, or silence after the last one (and the first again after silence).
  void NextMusic();
  int Track() const { return track_; }  ///< index into tracks, -1 while silent
  // World centre of grid slot i.
  static void SlotCenter(int i, float& x, float& y);

 private:
  void UpdateMusicLabel();
  void PlayTrack(int track);
  int page_ = 0;
  int track_ = -1;
};

}  // namespace underdig
