// A small hand-written skeleton and atlas shared by the skeleton runtime tests.
#pragma once

#include <string>

#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonData.h"
#include "eng/skeleton/SkeletonJson.h"

namespace skeltest {

// One 64 x 32 page: an upright body, an arm stored turned and trimmed, and the red skin's body.
inline const char* kAtlas = R"(
test.png
size: 64, 32
format: RGBA8888
filter: Linear, Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 16, 32
  orig: 16, 32
  offset: 0, 0
  index: -1
arm
  rotate: true
  xy: 16, 0
  size: 8, 24
  orig: 10, 24
  offset: 1, 0
  index: -1
red/body
  rotate: false
  xy: 40, 0
  size: 16, 32
  orig: 16, 32
  offset: 0, 0
  index: -1
)";

// root > body > arm. "walk" (1 s): body turns 0 -> 90 linearly and slides x 0 -> 10 (linear) then holds 10
// (stepped) until 20 at 1 s; "fire" at 0.5 s. "attack" (0.6 s): the arm swings with an eased curve, the arm
// is hidden from 0.2 s and turns red; "fire" at 0.3 s with int 7.
inline std::string skeletonJson(bool arraySkins = false) {
    const char* objectSkins = R"("skins": {
    "default": {
      "body": { "body": { "width": 16, "height": 32, "y": 16 } },
      "arm": { "arm": { "width": 10, "height": 24, "x": 12, "rotation": -90 } }
    },
    "red": { "body": { "body": { "name": "red/body", "width": 16, "height": 32, "y": 16 } } }
  },)";
    const char* arraySkinsText = R"("skins": [
    { "name": "default", "attachments": {
      "body": { "body": { "width": 16, "height": 32, "y": 16 } },
      "arm": { "arm": { "width": 10, "height": 24, "x": 12, "rotation": -90 } } } },
    { "name": "red", "attachments": { "body": { "body": { "path": "red/body", "width": 16, "height": 32, "y": 16 } } } }
  ],)";
    return std::string(R"({
  "skeleton": { "hash": "t", "width": 40, "height": 40 },
  "bones": [
    { "name": "root" },
    { "name": "body", "parent": "root", "y": 10, "length": 30 },
    { "name": "arm", "parent": "body", "x": 5, "y": 20, "rotation": 90, "length": 24 }
  ],
  "slots": [
    { "name": "body", "bone": "body", "attachment": "body" },
    { "name": "arm", "bone": "arm", "color": "ffffffff", "attachment": "arm" }
  ],
  )") + (arraySkins ? arraySkinsText : objectSkins) +
           R"(
  "events": { "fire": { "int": 3, "string": "shot" } },
  "animations": {
    "walk": {
      "bones": {
        "body": {
          "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ],
          "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 0.5, "x": 10, "y": 0, "curve": "stepped" },
                         { "time": 1, "x": 20, "y": 0 } ]
        }
      },
      "events": [ { "time": 0.5, "name": "fire" } ]
    },
    "attack": {
      "bones": {
        "arm": {
          "rotate": [ { "time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1] }, { "time": 0.4, "angle": -60 },
                      { "time": 0.6, "angle": 0 } ],
          "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 0.6, "x": 2, "y": 0.5 } ]
        }
      },
      "slots": {
        "arm": {
          "attachment": [ { "time": 0.2, "name": null } ],
          "color": [ { "time": 0, "color": "ffffffff" }, { "time": 0.6, "color": "ff000080" } ]
        }
      },
      "events": [ { "time": 0.3, "name": "fire", "int": 7 } ]
    }
  }
})";
}

inline eng::Atlas* makeAtlas() { return eng::Atlas::create(kAtlas, "pages"); }

// Data at the given scale; released by the caller's RefPtr.
inline eng::RefPtr<eng::SkeletonData> makeData(float scale = 1.f, bool arraySkins = false) {
    eng::RefPtr<eng::Atlas> atlas(makeAtlas());
    atlas->release();
    eng::SkeletonJson json(atlas, scale);
    eng::RefPtr<eng::SkeletonData> data(json.readSkeletonData(skeletonJson(arraySkins)));
    if (data) data->release();
    return data;
}

}  // namespace skeltest
