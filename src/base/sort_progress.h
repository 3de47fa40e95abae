// What a sort tells whoever shows its progress: each pass as it begins, and the end. The sort
// draws nothing itself; the screen code turns these reports into the pass number line.
#pragma once

namespace vellumo {

class SortProgress {
 public:
  // Pass `pass` begins. Passes count down from the first pass's number to 1.
  virtual void passBegins(int pass) = 0;
  // Every key is in place. Told also after a sort that needed no pass.
  virtual void sortEnds() = 0;

 protected:
  // Never deleted through this interface: the one who shows the progress owns it.
  ~SortProgress() = default;
};

}  // namespace vellumo
