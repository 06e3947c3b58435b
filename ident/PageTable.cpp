// The menu pages in table order: row r becomes page number r + 1 of the
// default menu. Icon sets list icon ids; the icons' names stand above each
// row, * marking an icon held in ExtraIcons.
#include "Ident.h"

// One row to a line: the rows are data, not code to reflow.
// clang-format off
const std::array<TPageEntry, PageTableSize> PageTable = {{
    // row 0
    {69, "Root", 69, {}, {}, 0, 0},
    // row 1: Bury
    {0, "None", 69, {237}, {}, 0, 0},
    // row 2: Move, Stop, Attack, AttackGround, AttackPrior, AttackNo, Free, Hold, StandGround,
    //   ExitBuilding, MakeInvisible, Patrol
    {1, "Human", 69, {2, 3, 5, 6, 7, 8, 10, 11, 12, 46, 215, 234}, {}, 0, 0},
    // row 3: Walk, Crawl, PlaceDelayedCharge, PlaceExp, FireExp
    {2, "Soldier", 1, {18, 19, 20, 21, 22}, {}, 1, 0},
    // row 4: SleepOn, SleepOff
    {3, "Sniper", 1, {13, 14}, {}, 1, 0},
    // row 5: SpaceOn, TimeOn
    {4, "zzz", 1, {16, 17}, {}, 0, 0},
    // row 6: RepairVehicle, BuildBehemoth
    {5, "Mechanic", 1, {23, 71}, {}, 8, 1},
    // row 7: Heal, Tame, Infect, Contaminate, PlaceTeleportExit
    {6, "Scientist", 1, {26, 27, 34, 35, 36}, {}, 2, 4},
    // row 8: DismantleBuilding, RepairBuilding, PlaceHiddenCamera, Transport, Build
    {7, "Engineer", 1, {25, 38, 41, 196, 200}, {}, 4, 2},
    // row 9: RepairBuilding, Transport
    {8, "Apeman Engineer", 1, {38, 196}, {}, 4, 2},
    // row 10: TameAr, SabreOn, CarabineOn
    {11, "Noble", 1, {28, 48, 49}, {}, 2, 0},
    // row 11: Move, Stop, Attack, AttackGround, AttackPrior, AttackNo, ExitVehicle, Free, Hold,
    //   StandGround, RecycleVehicle, CraneRepairBuilding, SelfDestruction, CargoUnload2,
    //   VehTransport, VehBuild, LinkToCT, UnLink, CT_Link, CT_UnLink, Patrol, Maintenance
    {9, "Vehicle", 69, {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 24, 39, 50, 52, 197, 201, 211, 212, 213, 214, 234, 238}, {}, 16, 8},
    // row 12: AttackPrior, AttackNo, Destruct, EverybodyExit, ExitBuilding, CP_Soldier,
    //   CP_Mechanic, CP_Scientist, CP_Engineer, CP_AmericanSniper, CP_RussianBazooker,
    //   CP_ArabianMortarer, CP_Kamikaze, CP_SoldierF, CP_MechanicF, CP_ScientistF, CP_EngineerF,
    //   ActionPause, ActionResume, ActionCancel, UseArtefact1, UseArtefact2, UseArtefact3,
    //   UseArtefact4, UseArtefact5, UseArtefact6, UseArtefact7, UseArtefact8, UseArtefact9,
    //   UseArtefact10, UseArtefact11, UseArtefact12, UseArtefact13, UseArtefact14,
    //   UseArtefact15, Patrol, Patrol2
    {10, "Building", 69, {7, 8, 42, 45, 46, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 208, 209, 210, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235}, {}, 0, 0},
    // row 13: Stop, TransportStop, DepotTransport, LinkToBase, UpgradeBuilding*
    {12, "Depot", 10, {3, 181, 198, 236}, {43}, 0, 0},
    // row 14
    {13, "Warehouse", 12, {}, {}, 0, 0},
    // row 15: EverybodyExit, ConstructVehicle, UpgradeBuilding*
    {14, "Workshop", 10, {45, 47}, {43}, 0, 0},
    // row 16
    {15, "Factory", 14, {}, {}, 0, 0},
    // row 17: Stop, Attack, AttackGround, SleepOn, SpaceOn, TimeOn, FireExp, UpgradeArmory*
    {16, "Armoury", 10, {3, 5, 6, 13, 16, 17, 22}, {44}, 0, 0},
    // row 18
    {17, "Barracks", 16, {}, {}, 0, 0},
    // row 19: Stop, UpgradeLab1, UpgradeLab2, OptoResearch1, OptoResearch2, BioResearch1,
    //   BioResearch2, WeaponResearch1, WeaponResearch2, TimeResearch1, TimeResearch2,
    //   CompResearch1, CompResearch2, SibResearch1, SibResearch2, LabBasicResearch
    {18, "BasicLab", 10, {3, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 206}, {}, 0, 0},
    // row 20
    {19, "BasicLab", 18, {}, {}, 0, 0},
    // row 21
    {20, "BasicLab", 18, {}, {}, 0, 0},
    // row 22
    {21, "PowerPlant", 10, {}, {}, 0, 0},
    // row 23
    {22, "PowerPlantSolar", 21, {}, {}, 0, 0},
    // row 24
    {23, "PowerPlantOil", 21, {}, {}, 0, 0},
    // row 25
    {24, "PowerPlantSiberium", 21, {}, {}, 0, 0},
    // row 26
    {25, "Mine", 10, {}, {}, 0, 0},
    // row 27
    {26, "OilDrillingTower", 25, {}, {}, 0, 0},
    // row 28
    {27, "SiberiumMine", 25, {}, {}, 0, 0},
    // row 29: Attack
    {28, "Fortification", 10, {5}, {}, 0, 0},
    // row 30: FortStop, AttackGround, SleepOn, SpaceOn, TimeOn, FireExp, RebuildToBunker,
    //   RebuildToTurret
    {29, "BWorks", 28, {4, 6, 13, 16, 17, 22, 72, 73}, {}, 0, 0},
    // row 31: FortStop, AttackGround, RebuildToTurret, ReplaceWeapon, PlaceWeapon,
    //   CancelPlaceWeapon
    {30, "Bunker", 28, {4, 6, 73, 207, 216, 218}, {}, 0, 0},
    // row 32: FortStop, AttackGround, RebuildToBunker, ReplaceWeapon, PlaceWeapon,
    //   CancelPlaceWeapon
    {31, "Turret", 28, {4, 6, 72, 207, 216, 218}, {}, 0, 0},
    // row 33: Stop, CT_Link, CT_UnLink
    {32, "RemoteControlTower", 10, {3, 213, 214}, {}, 0, 0},
    // row 34
    {33, "Radar", 10, {}, {}, 0, 0},
    // row 35: Stop, PlaceTeleportExit2
    {34, "Teleport", 10, {3, 37}, {}, 0, 0},
    // row 36
    {35, "SecurityLaser", 69, {}, {}, 0, 0},
    // row 37
    {38, "AlienBuilding", 10, {}, {}, 0, 0},
    // row 38
    {39, "Eon", 10, {}, {}, 0, 0},
    // row 39
    {40, "Behemoth", 69, {}, {}, 0, 0},
    // row 40
    {36, "Fort", 10, {}, {}, 0, 0},
    // row 41
    {37, "None", 10, {}, {}, 0, 0},
    // row 42
    {41, "FE_Track", 37, {}, {}, 0, 0},
    // row 43
    {42, "FE_Gun", 37, {}, {}, 0, 0},
    // row 44
    {43, "FE_Rocket", 37, {}, {}, 0, 0},
    // row 45
    {44, "FE_NonCombat", 37, {}, {}, 0, 0},
    // row 46
    {45, "FE_Radar", 37, {}, {}, 0, 0},
    // row 47
    {46, "FE_Siberium", 37, {}, {}, 0, 0},
    // row 48
    {47, "FE_Radio", 37, {}, {}, 0, 0},
    // row 49
    {48, "FE_Solar", 37, {}, {}, 0, 0},
    // row 50
    {49, "FE_Computer", 37, {}, {}, 0, 0},
    // row 51
    {50, "FE_Laser", 37, {}, {}, 0, 0},
    // row 52: IconGroupCancel, B_Depot, B_WorkShop, B_Armoury, B_BasicLab, B_RemoteCT,
    //   B_Teleport, BuildResources, BuildFortification, FactoryAddExtension
    {51, "IG_Build", 69, {0, 57, 58, 59, 60, 61, 62, 202, 204, 205}, {}, 0, 0},
    // row 53: IconGroupCancel, PutDown, TransportCans, TransportOil, TransportSib, Transport1
    {52, "IG_Transport", 69, {0, 53, 176, 177, 178, 179}, {}, 0, 0},
    // row 54: IconGroupCancel, CargoUnload, TransportCans, TransportOil, TransportSib,
    //   Transport1
    {53, "IG_VehTransport", 69, {0, 51, 176, 177, 178, 179}, {}, 0, 0},
    // row 55: IconGroupCancel, TransportCans, TransportOil, TransportSib, Transport2
    {54, "IG_DepotTransport", 69, {0, 176, 177, 178, 180}, {}, 0, 0},
    // row 56: IconGroupCancel2, PlaceWeapon2
    {66, "IG_ReplaceWeapon", 69, {1, 217}, {}, 0, 0},
    // row 57: IconGroupCancel, LR_SolPow, LR_SolEng, LR_OilPow, LR_OilEng, LR_ApeLang,
    //   LR_ApePsych, LR_ApeAgres, LR_SibDet, LR_Tech1, LR_Tech2, LR_Tech3
    {56, "IG_BasicResearch", 69, {0, 75, 76, 77, 78, 79, 80, 81, 97, 126, 127, 128}, {}, 0, 0},
    // row 58: IconGroupCancel, LR_Radar, LR_MatDet, LR_LasSight, LR_Laser, LR_LasDouble,
    //   LR_RemCont, LR_RemCharge, LR_PartInvis, LR_HidCam, LR_Opto1, LR_Opto2, LR_Opto3
    {57, "IG_OptoResearch", 69, {0, 85, 86, 89, 91, 92, 93, 94, 95, 96, 138, 139, 140}, {}, 0, 0},
    // row 59: IconGroupCancel, LR_ApeNeural, LR_ApeBrain, LR_StimDrugs, LR_BioDet, LR_Bio1,
    //   LR_Bio2, LR_Bio3
    {58, "IG_BioResearch", 69, {0, 82, 83, 84, 87, 144, 145, 146}, {}, 0, 0},
    // row 60: IconGroupCancel, LR_Soporific, LR_Behemoth, LR_Flame, LR_Gatling, LR_Gun,
    //   LR_AdvMet, LR_Rocket, LR_AdvRocket, LR_Mortar, LR_Explos, LR_SelfDest, LR_Bazooka,
    //   LR_Weap1, LR_Weap2, LR_Weap3
    {59, "IG_WeaponResearch", 69, {0, 90, 101, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 129, 130, 131}, {}, 0, 0},
    // row 61: IconGroupCancel, LR_TauRad, LR_SpacAnom, LR_TauField, LR_Lapser, LR_LimTeleport,
    //   LR_ST1, LR_ST2, LR_ST3
    {60, "IG_TimeResearch", 69, {0, 106, 107, 108, 109, 110, 141, 142, 143}, {}, 0, 0},
    // row 62: IconGroupCancel, LR_MatPred, LR_TargTeleport, LR_AI, LR_AdvAI, LR_Virus,
    //   LR_AdvChassis, LR_Comp1, LR_Comp2, LR_Comp3
    {61, "IG_CompResearch", 69, {0, 88, 111, 112, 113, 114, 115, 135, 136, 137}, {}, 0, 0},
    // row 63: IconGroupCancel, LR_SibLoc, LR_SibPow, LR_SibEng, LR_Artifact, LR_SibFiss,
    //   LR_SibImpl, LR_SibContam, LR_Sib1, LR_Sib2, LR_Sib3
    {62, "IG_SibResearch", 69, {0, 98, 99, 100, 102, 103, 104, 105, 132, 133, 134}, {}, 0, 0},
    // row 64: IconGroupCancel, B_BWorks, B_Bunker, B_Turret
    {64, "IG_BuildFort", 69, {0, 68, 69, 70}, {}, 0, 0},
    // row 65: IconGroupCancel, B_PowerPlantSolar, B_PowerPlantOil, B_PowerPlantSiberium,
    //   B_OilDrillingTower, B_SiberiumMine
    {63, "IG_BuildPowerPlant", 69, {0, 63, 64, 65, 66, 67}, {}, 0, 0},
    // row 66: IconGroupCancel, LabWeapon, LabSiberium, LabComputer, LabBio, LabSpace, LabOpto
    {55, "IG_UpgradeLab", 69, {0, 160, 161, 162, 163, 164, 165}, {}, 0, 0},
    // row 67: IconGroupCancel, FE_Track, FE_Gun, FE_Rocket, FE_NonCombat, FE_Radar, FE_Siberium,
    //   FE_Radio, FE_Stitching, FE_Computer, FE_Laser
    {65, "IG_FactoryAddExt", 69, {0, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175}, {}, 0, 0},
}};
// clang-format on
