// i_candSink: where a dictionary that makes ready candidates (custom phrases,
// quick input) puts them. The conversion's candidate list is the one sink in
// the engine; the dictionaries below it see only this.
#pragma once

class t_candEntry;

class i_candSink {
 public:
  virtual ~i_candSink() = default;
  // Adds a candidate that asks for a fixed position on the page. False when
  // the sink is full and the candidate does not make it; `deleted` tells
  // whether the word was dropped as one the user deleted.
  virtual bool AddFixPosWord(t_candEntry* entry, bool& deleted) = 0;
};
