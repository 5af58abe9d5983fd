// The shop's first two pages, as TShopDlg (ShoppingDlgs.h) builds and runs them: the introduction
// with its coupon panel and the coupon check, and the browse page: the categories, the product
// list and the product page from the Data folder's templates, the cart's row with Remove and
// Clear All, the "or3" links of the three browsers, and the start product.
//
// Thread-safety: GUI thread only. The coupon check runs on a worker over copies of the coupon
// fields and hands its answer back to the GUI thread.
#pragma once

namespace orinthe {

inline constexpr const char* ShopCouponBusyText = "Requesting coupon info";

}  // namespace orinthe
