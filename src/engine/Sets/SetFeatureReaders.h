// The feature interfaces of a set reader: each takes a set number to the volume that holds it,
// asks that volume's reader for the same feature and takes the answer back to set numbers, as
// TSetTOCReader does for the contents. A volume that lacks the feature has nothing to answer.
// Used by the set reader's thread only.
#pragma once

#include <memory>

#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class TSetVolumeMgr;

std::unique_ptr<IDatesReader> NewSetDatesReader(std::shared_ptr<TSetVolumeMgr> mgr);
std::unique_ptr<IStrongsReader> NewSetStrongsReader(std::shared_ptr<TSetVolumeMgr> mgr);

}  // namespace orinthe
