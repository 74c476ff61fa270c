// What the cell-dictionary update worker tells the object that asked for an
// update: that the update finished and the example words of the installed
// dictionaries may be shown. Owned by the caller; called on the worker's
// thread.
#pragma once

class i_scdUpdateDelegate {
 public:
  virtual ~i_scdUpdateDelegate() = default;
  virtual void sendShowZcelExampleNotification() = 0;
};
