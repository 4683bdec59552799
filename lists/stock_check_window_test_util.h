// Test support: the custom window "StockCheck" of the script window tests, as the text of
// its window definition (without the flag that shows a window once built): a note field
// with its label, a check box, a list item for a script's list, and Cancel and OK.
#pragma once

#include <cstdint>

inline constexpr char kStockCheckDefinition[] =
    R"({"ID":"StockCheck","title":"Stock Check","bounds":{"left":0,"top":0,"right":360,"bottom":240},"kind":8,"flags":1,"positioning":3,"numitems":6,"items":[
{"kind":"StatText","itemID":"S_NOTE","text":"Note:","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":12,"right":60,"bottom":28}},
{"kind":"EditText","itemID":"E_NOTE","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":70,"top":10,"right":340,"bottom":30}},
{"kind":"Checkbox","itemID":"C_DONE","title":"Counted","flags":"ENABLED|VISIBLE","bounds":{"left":70,"top":40,"right":200,"bottom":58}},
{"kind":"List","itemID":"L_ITEMS","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":70,"right":350,"bottom":190}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{"left":170,"top":205,"right":250,"bottom":227}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{"left":260,"top":205,"right":340,"bottom":227}}
]})";

enum StockCheckItem : std::int16_t { S_NOTE = 1, E_NOTE, C_DONE, L_ITEMS, B_CANCEL, B_OK };
