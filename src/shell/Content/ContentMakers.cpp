#include "shell/Content/ContentMakers.h"

namespace orinthe {

TContentMakers& ContentMakers() {
    static TContentMakers makers;
    return makers;
}

}  // namespace orinthe
