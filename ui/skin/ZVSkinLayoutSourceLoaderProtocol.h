// What the layout engines ask of a skin's source: whether a file is part of
// the skin, and the frames of an image (an animated one or a still one
// shown as a single frame). A Mac-skin source may also answer by image node;
// a source that does not is asked by the node's image name instead.
#pragma once

#include <QString>

#include <memory>

class AnimationFrames;
class ZVImageNode;

class ZVSkinLayoutSourceLoaderProtocol {
 public:
  virtual ~ZVSkinLayoutSourceLoaderProtocol() = default;

  // The frames of the image `name`, or null when it cannot be found or read.
  virtual std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) = 0;
  // Whether `relativePath` exists inside the skin folder.
  virtual bool fileExistInSkin(const QString& relativePath) = 0;
};

class ZVMacSkinLayoutSourceLoaderProtocol : public ZVSkinLayoutSourceLoaderProtocol {
 public:
  // Optional: the frames of an image node; false in `answered` when the
  // source does not answer by node.
  virtual std::shared_ptr<AnimationFrames> animationFramesByImageNode(const ZVImageNode& node, bool* answered) {
    (void)node;
    if (answered != nullptr) *answered = false;
    return nullptr;
  }
};
