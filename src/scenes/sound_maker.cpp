/*
 * Spreads sound making over frames, one MakeSharedPiece call per Update.
 */
#include "scenes/sound_maker.h"

#include "scenes/sounds.h"

namespace underdig {

void SoundMaker::Update() { Sounds::MakeSharedPiece(); }

}  // namespace underdig
