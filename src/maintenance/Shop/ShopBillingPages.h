// The shop's billing form, as TShopDlg (ShoppingDlgs.h) builds and runs it: the billing address,
// the payment fields and their set-up from the customer details, the country's states, the
// form's checks with the field they focus, the totals and the summary the checks fill, and the
// clearing of the card data. The checks and totals themselves are OrderForms'.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>

namespace orinthe {

// The brand whose customers are also offered special offers by postal mail.
inline constexpr int32_t kPostalOptInBrand = 630;

}  // namespace orinthe
