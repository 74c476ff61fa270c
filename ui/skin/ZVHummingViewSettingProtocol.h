// What the skin loader expects of the mode-state popup: the skin's humming
// nodes with their source loader (null for the popup's default nodes), and
// the badge style that follows the JX skin (white for every skin but the
// built-in black one).
#pragma once

#include <memory>
#include <vector>

class ZVHummingStateNode;
class ZVSkinSourceLoader;

class ZVHummingViewSettingProtocol {
 public:
  virtual ~ZVHummingViewSettingProtocol() = default;

  // `nodes` may be empty; a null element keeps that state's default node.
  virtual void setHummingNodes(const std::vector<std::shared_ptr<ZVHummingStateNode>>& nodes,
                               ZVSkinSourceLoader* sourceLoader) = 0;
  virtual void setIsWhiteGrow(bool white) = 0;
};
