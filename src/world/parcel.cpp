#include "world/parcel.h"

namespace underdig {

void Parcel::SetTempFileDirty() { bTempFileDirty = true; }

}  // namespace underdig
