#pragma once

namespace underdig {

namespace engine {
class SceneObject;
}
class Cargo;
class Cell;

// The robot as the folders below its own see it: the world, the advertising,
// the camera, the sky and the menus read and tell it through here and never
// name its class. The robot fills it in and is ins while it lives.
class RobotLink {
 public:
  static inline RobotLink* ins = nullptr;

  // The robot's scene object: the parcel window, the camera and the sky follow it.
  virtual const engine::SceneObject* Body() const = 0;
  // The map view is open: the camera leads, the robot waits.
  virtual bool InMap() const = 0;
  // The tutorial's messages are showing.
  virtual bool InTutorial() const = 0;
  virtual int CellX() const = 0;
  virtual int CellY() const = 0;
  // The hold; null before the first game starts.
  virtual Cargo* Hold() = 0;
  // A loose stone landed in cell: the robot in it, or on its way into it, is crushed.
  virtual void StoneLanded(const Cell& cell) = 0;
  // A rewarded video ended with its reward, or without one.
  virtual void VideoFinished() = 0;
  virtual void VideoFailed() = 0;

 protected:
  ~RobotLink() = default;
};

}  // namespace underdig
