#pragma once

namespace Velbrook {

// The three camp buildings. Values are stored in no record but the names appear in logs and dumps.
enum class CampType { Chest = 0, Goods = 1, Oar = 2 };

inline const char* CampTypeName(CampType t) {
    switch (t) {
        case CampType::Chest: return "Chest";
        case CampType::Goods: return "Goods";
        case CampType::Oar: return "Oar";
    }
    return "?";
}

}  // namespace Velbrook
