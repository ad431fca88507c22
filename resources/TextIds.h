// Ids of the program's string-table texts, for the .rc files and the code alike. The ids are
// fixed: every language's table carries the same ones, and the suite's own programs read the
// suite texts by them. Plain #defines, as the resource compiler reads no C++.
#pragma once

// ---- Installer texts (the engine and its wizard) ----
#define IDS_STARTING_SERVICE 1021      // "Starting service..."
#define IDS_STOPPING_SERVICE 1022      // "Stopping service..."
#define IDS_UNINSTALLING 1023          // "Uninstalling"
#define IDS_UNSUPPORTED_OS 1024        // "Unsupported Operation System" (the wording users know)
#define IDS_OVERWRITE_NEWER 1025       // "Destination file is the latest version. Do you want to overwrite? "
#define IDS_COPYING_FILE 1026          // "Copying file: "
#define IDS_DELETING_FILE 1027         // "Deleting file: "
#define IDS_INSTALL_SUCCEEDED 1029     // "Installation successful!"
#define IDS_RESTART_NEEDED 1030        // "You must restart the computer for the changes to take effect."
#define IDS_RESTART_NOW_QUESTION 1031  // "Do you want to restart now?"
#define IDS_UNINSTALL_SUCCEEDED 1032   // "Uninstallation successful!"
#define IDS_FINISHED 1034              // "Finished"
#define IDS_THANK_YOU 1035             // "Thank you for using"
#define IDS_NEXT_TO_UNINSTALL 1037     // "Click ""Next"" to uninstall."
#define IDS_BACK 1038                  // "&Back"
#define IDS_NEXT 1039                  // "&Next"
#define IDS_CANCEL 1040                // "&Cancel"
#define IDS_INSTALL_FAILED 1041        // "Installation failed"
#define IDS_UNINSTALL_FAILED 1042      // "Uninstallation failed"
#define IDS_INSTALLING 1043            // "Installing..."
#define IDS_WELCOME 1044               // "Welcome!"
#define IDS_NEXT_TO_INSTALL 1045       // "Click ""Next"" to install."
#define IDS_LICENSE_AGREEMENT 1046     // "License agreement"
#define IDS_ACCEPT 1047                // "Accept"
#define IDS_REJECT 1048                // "Reject"
#define IDS_SELECT_FOLDER 1053         // "Select destination folder"
#define IDS_DESTINATION_FOLDER 1054    // "Destination folder"
#define IDS_DISK_FULL 1057             // "Insufficient disk space"
#define IDS_UPDATE_SUCCEEDED 1058      // "Update successful!"
#define IDS_UPGRADE_FAILED 1059        // "Upgrade failed"
#define IDS_NEXT_TO_UPDATE 1060        // "Click ""Next"" to update."
#define IDS_UPDATING 1061              // "Updating..."
#define IDS_LATEST_INSTALLED 1062      // "This PC already has the latest version"
#define IDS_NO_INSTALL_INFO 1063       // "Unable to find install information"
#define IDS_RESTART_NOW 1066           // "Restart the computer now"
#define IDS_RESTART_LATER 1067         // "Restart the computer later"
#define IDS_UNINSTALL_OLD_FIRST 1069   // "Please uninstall the old version first before installation."
#define IDS_MODIFY_DESCRIPTION 1070    // Modify page: what Modify does
#define IDS_REPAIR_DESCRIPTION 1071    // Modify page: what Repair does
#define IDS_REMOVE_DESCRIPTION 1072    // Modify page: "Remove {ProductName} from your computer."
#define IDS_REPAIR_SUCCEEDED 1073      // "Repair successfully"
#define IDS_REPAIR_FAILED 1074         // "Repair failed"
#define IDS_NEXT_TO_MAINTAIN 1075      // "Please press ""Next"" to modify, repair, or remove program"
#define IDS_FINISH 1076                // "&Finish"

// ---- Suite texts (the application and its component units) ----
#define IDS_WELCOME_UNINSTALL_DESC 5018  // Welcome page description when uninstalling
#define IDS_WELCOME_INSTALL_DESC 5031    // Welcome page description when installing
#define IDS_INSTALLATION 5071            // "Installation": caption of the older-editions question
#define IDS_SYSTEM_WIZARD 5076           // "System Wizard"
#define IDS_SYSTEM_SETTINGS 5081         // "System Settings"
#define IDS_ABOUT 5172                   // "About"
#define IDS_SYSTEM_FOLDER 5211           // "System": the suite's system folder in the Start menu
#define IDS_UNINSTALL_SHORTCUT 5214      // "Uninstall"
#define IDS_SHOW_TRAY_ICON 5215          // "Show System Tray icon"
#define IDS_FINISH_INSTALL_DESC 5247     // Finish page description when installing
#define IDS_FINISH_UNINSTALL_DESC 5253   // Finish page description when uninstalling
#define IDS_BACKUP_USER_DATA 5275        // "Back up User Data File"
#define IDS_RESTORE_USER_DATA 5290       // "Restore User Data File"
#define IDS_OLDER_EDITIONS_FOUND 5401    // the older-editions question, with "{APList}"
#define IDS_ONLINE_HELP 5531             // "Online Help"
// The licence agreement in nine pieces, IDS_LICENSE_FIRST + 0 .. IDS_LICENSE_FIRST + 8.
#define IDS_LICENSE_FIRST 6031
#define IDS_LICENSE_PIECES 9
#define IDS_LICENSE_1 6031
#define IDS_LICENSE_2 6032
#define IDS_LICENSE_3 6033
#define IDS_LICENSE_4 6034
#define IDS_LICENSE_5 6035
#define IDS_LICENSE_6 6036
#define IDS_LICENSE_7 6037
#define IDS_LICENSE_8 6038
#define IDS_LICENSE_9 6039

// ---- The suite's resource library "CustomRes.dll" ----
#define IDS_COMPANY_NAME_1 5901  // "{CName1}" of the licence text
#define IDS_COMPANY_NAME_2 5902  // "{CName2}" of the licence text
