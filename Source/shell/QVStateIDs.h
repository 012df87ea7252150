/*
 * Names the tags and properties that code writing and code reading the parameter tree and the
 * saved host state must agree on, with the product values written into that state.
 */
#pragma once

// Properties of the parameter state tree and the host state.
namespace StateIDs
{
inline constexpr const char* treeType = "Parameters";
inline constexpr const char* presetName = "presetName";
inline constexpr const char* companyName = "companyName";
inline constexpr const char* pluginName = "pluginName";
inline constexpr const char* version = "version";
inline constexpr const char* presetPath = "presetPath";
inline constexpr const char* lidState = "LIDSTATE";
inline constexpr const char* sideOpen = "SIDEOPEN";
inline constexpr const char* paramTag = "PARAM";
inline constexpr const char* paramId = "id";
inline constexpr const char* paramValue = "value";
inline constexpr const char* factoryPrefix = "$FACTORY";
inline constexpr const char* presetExtension = ".preset";

inline constexpr const char* companyNameValue = "Quorvane";
inline constexpr const char* pluginNameValue = "QVSkrimble";
// The update check also compares each published version with this one to decide whether an update
// is available.
inline constexpr const char* versionValue = "1.0.0";
} // namespace StateIDs
