#pragma once
#include <stdexcept>
#include <string>

namespace underdig {

// Raised by a typed ParcelFile getter when the key holds a value of another
// type. Stored files can hold one (edited by hand, or written by something
// else), so readers of stored values treat it as bad data: the parcel logs
// it and makes the cell anew, or goes without the flag it was after.
class ParcelFileTypeMismatch : public std::runtime_error {
 public:
  ParcelFileTypeMismatch(const std::string& key, const std::string& storedType, const std::string& askedType)
      : std::runtime_error("ParcelFile: key " + key + " holds " + storedType + ", read as " + askedType),
        key(key),
        storedType(storedType),
        askedType(askedType) {}

  std::string key;         ///< the key that was read
  std::string storedType;  ///< type name of the stored value ("System.Single")
  std::string askedType;   ///< type name the getter reads ("System.Int32")
};

}  // namespace underdig
