// Room around a view's content, in points: the shadow paddings of the
// shadow views and the text margins of the candidate rows.
#pragma once

struct _ZVPadding {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  friend bool operator==(const _ZVPadding&, const _ZVPadding&) = default;
};
