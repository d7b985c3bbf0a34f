#pragma once

namespace underdig {

namespace engine {
class Scene;
}

// The sound manager of every scene: the music tracks on its own object, the
// engine hum and the fuel warning on two objects below it. Only the first one
// built in a run stays; the copies of later scenes remove themselves.
void BuildSoundMngr(engine::Scene& scene);

}  // namespace underdig
