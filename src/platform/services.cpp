#include "platform/services.h"

namespace underdig {

SettingsStore* Services::settings = nullptr;
FileSystem* Services::files = nullptr;
Random* Services::random = nullptr;

}  // namespace underdig
