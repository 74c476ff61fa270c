// What the composition object (ZVPyConversionEngine) tells whoever shows
// it about changes it makes on its own, outside a call of the key
// handling: a cloud result that changes the candidate list, a setting that
// changes how the composition is shown. Changes made by a call of the key
// handling are shown by that handling's own update afterwards and are not
// announced. Both notices come on the main thread; the observer is not
// owned and must outlive its registration.
#pragma once

class ZVCompositionObserver {
 public:
  virtual ~ZVCompositionObserver() = default;
  // The composition, or the way it is shown, changed.
  virtual void compositionChanged() = 0;
  // The candidate list changed.
  virtual void candidatesChanged() = 0;
};
