#include "world/parcel_mngr.h"

namespace underdig {

ParcelMngr* ParcelMngr::ins = nullptr;

}  // namespace underdig
