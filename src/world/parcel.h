#pragma once
#include <memory>

namespace underdig {

// One live block of cells. For now only what the cell data needs: the mark
// that the block's temporary file must be written.
class Parcel {
 public:
  Parcel() = default;
  Parcel(const Parcel&) = delete;
  Parcel& operator=(const Parcel&) = delete;

  bool bTempFileDirty = false;  ///< a cell changed in a way that must be stored

  void SetTempFileDirty();

  // Cell records are shared with the cell objects and can outlive their
  // parcel; they keep this and stop marking the parcel once it has expired.
  std::weak_ptr<const void> LifeToken() const { return lifeToken_; }

 private:
  std::shared_ptr<const void> lifeToken_ = std::make_shared<char>(0);
};

}  // namespace underdig
