# The languages of the program's string tables: name, the locale that makes Wine choose it, the
# Windows language id of its table, and the text families it has (I installer, S suite).
# Wine takes the user's language from LC_ALL (LANG alone is ignored where the system has no such
# locale installed), so the tests set LC_ALL.
set(SETUP_LANGUAGES
  "English|en_US.UTF-8|0409|IS"
  "ChineseTraditional|zh_TW.UTF-8|0404|IS"
  "ChineseSimplified|zh_CN.UTF-8|0804|IS"
  "German|de_DE.UTF-8|0407|IS"
  "French|fr_FR.UTF-8|040c|IS"
  "Italian|it_IT.UTF-8|0410|IS"
  "Japanese|ja_JP.UTF-8|0411|IS"
  "Korean|ko_KR.UTF-8|0412|I"
  "Dutch|nl_NL.UTF-8|0413|IS"
  "Russian|ru_RU.UTF-8|0419|IS"
  "Portuguese|pt_BR.UTF-8|0416|IS"
  "Spanish|es_ES.UTF-8|0c0a|IS"
  "Czech|cs_CZ.UTF-8|0405|S"
  "Danish|da_DK.UTF-8|0406|S"
  "Greek|el_GR.UTF-8|0408|S"
  "Finnish|fi_FI.UTF-8|040b|S"
  "Hungarian|hu_HU.UTF-8|040e|S"
  "Norwegian|nb_NO.UTF-8|0414|S"
  "Polish|pl_PL.UTF-8|0415|S"
  "Swedish|sv_SE.UTF-8|041d|S"
  "Turkish|tr_TR.UTF-8|041f|S"
)
