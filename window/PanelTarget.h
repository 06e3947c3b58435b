// What a line of a side panel leads to when it is chosen: a page to show, a
// cell of one of its variants to flash on its preview, or a button whose
// thumbnail is chosen.
#pragma once

struct TPanelTarget {
  int Page = -1;  // 0-based; -1 for none
  int Variant = 0;
  int Cell = -1;    // on Page; -1 for none
  int Button = -1;  // the button number, 1-based; -1 for none
};
