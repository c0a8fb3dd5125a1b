#pragma once

// A position of the character's equipment: one weapon per tower kind, two accessories, four runestones.
using EquipmentIndex = int;
inline constexpr EquipmentIndex kFirstAccessoryPosition = 4;
inline constexpr EquipmentIndex kFirstRunestonePosition = 6;
inline constexpr int kEquipmentPositionCount = 10;

// A position of the master tower: four weapons, then four auras.
using MasterEquipmentIndex = int;
inline constexpr MasterEquipmentIndex kFirstMasterAuraPosition = 4;
inline constexpr int kMasterPositionCount = 8;
