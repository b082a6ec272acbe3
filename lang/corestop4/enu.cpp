// English texts of the shutdown helper ("CoreStop4enu.dll").
#include "lang/LanguageTable.h"

namespace {

constexpr TavLangString kStrings[] = {
    {104, u"Tavisto Ver.4"},
    {105, u"The recording core will now be closed."},
    {106, u"The program could not be initialised."},
};

}  // namespace

const LanguageTableSource kLanguageTable{"enu", kStrings, {}, false};
