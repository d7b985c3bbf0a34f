#pragma once
#include <vector>

#include "platform/engine/component.h"

namespace underdig {

class Cell;

// One row of cell objects of a parcel template.
class CellLine : public engine::Component {
 public:
  std::vector<Cell*> listCell;  ///< the row's cells, column 0 (left) first
};

}  // namespace underdig
