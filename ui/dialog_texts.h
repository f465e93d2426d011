// Numbers of the interface texts of the file chooser, the configuration wizard, the user
// properties and the ranking window (Language/English.lan has the English).
#pragma once

namespace vl::dlgtxt {
enum : int {
    kReplaceFile = 5011,  // %s: the file name
    kWizardNext = 5112,
    kWizardFinish = 5115,
    kWizardCancel = 5961,  // the Cancel of the setup window
    // ---- file chooser ----
    kOpenCourse = 5400,
    kSaveCourse = 5401,
    kOpenSetup = 5402,
    kSaveSetup = 5403,
    kTitleColumn = 5404,
    kFileColumn = 5405,
    kAuthorColumn = 5406,
    kCommonFolder = 5407,
    kPersonalFolder = 5408,  // %s: the user's display name
    kBrowse = 5409,
    kInformation = 5410,
    kViewList = 5411,
    kViewDetails = 5412,
    kFileName = 5413,
    kFolder = 5414,
    kOpenButton = 5415,
    kSaveButton = 5416,
    kFileMissing = 5417,  // %s: the path
    // ---- configuration wizard ----
    kWizardCaption = 5420,
    kSoundHeading = 5421,
    kSoundText = 5422,
    kVolume = 5423,
    kPlayTest = 5424,
    kInstrumentHeading = 5425,
    kInstrumentText = 5426,
    kPiano = 5427,
    kStrings = 5428,
    kOther = 5429,
    kTuning = 5430,
    kLeftHanded = 5431,
    kWizardBack = 5432,
    kOutputDevice = 5433,
    // ---- user properties ----
    kUserPropertiesCaption = 5440,
    kFullName = 5441,
    kEmail = 5442,
    kFullNameHint = 5443,
    // ---- ranking window ----
    kHighScoreFor = 5445,
    kTotalOfAll = 5446,
    kPositionColumn = 5447,
    kScoreColumn = 5448,
    kNameColumn = 5449,
    kClassColumn = 5450,
    kNoScores = 5451,
    kNoCourse = 5452,
};
}  // namespace vl::dlgtxt
