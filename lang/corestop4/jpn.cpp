// Japanese texts of the shutdown helper ("CoreStop4jpn.dll").
#include "lang/LanguageTable.h"

namespace {

constexpr TavLangString kStrings[] = {
    {104, u"Tavisto Ver.4"},
    {105, u"録画コアを終了します。"},
    {106, u"プログラムを初期化できませんでした。"},
};

}  // namespace

const LanguageTableSource kLanguageTable{"jpn", kStrings, {}, false};
