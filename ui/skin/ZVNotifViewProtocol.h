// What the skin loader expects of the in-app notification centre: the
// skin's banner node and growl nodes with their source loader (null values
// restore the centre's built-in look).
#pragma once

#include <memory>
#include <vector>

class ZVBannerNode;
class ZVGrowlStateNode;
class ZVSkinSourceLoader;

class ZVNotifViewProtocol {
 public:
  virtual ~ZVNotifViewProtocol() = default;

  virtual void setBannerData(std::shared_ptr<ZVBannerNode> banner,
                             const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas,
                             ZVSkinSourceLoader* sourceLoader) = 0;
};
