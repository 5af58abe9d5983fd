// The end of the shop's online order, as TShopDlg (ShoppingDlgs.h) builds and runs it: the
// order summary, the submission of the order to the order server, and the error page with the
// server's reason, or with the note that the order's fate is unknown.
//
// Thread-safety: GUI thread only. The order is sent on a worker over a copy of the form's fields,
// which the worker wipes; the answer comes back to the GUI thread.
#pragma once

namespace orinthe {

inline constexpr const char* ShopRefusedWithoutReasonText =
    "The order server did not accept your order and gave no reason.";

}  // namespace orinthe
