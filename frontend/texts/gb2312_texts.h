#ifndef BRINDLE_TEXTS_GB2312_TEXTS_H
#define BRINDLE_TEXTS_GB2312_TEXTS_H
// Every text Brindle shows on Windows, as GB2312 bytes (code page 936), each with its UTF-8
// reading in the comment above it. Plain macros, so that the resource scripts (compiled with
// code page 936) and the programs share one table. texts/utf8_texts.h holds the Linux texts.

// start command while idle (1009): "开始反编译(&G)"
#define BRINDLE_TEXT_START_BATCH "\xbf\xaa\xca\xbc\xb7\xb4\xb1\xe0\xd2\xeb(&G)"
// start command while a batch runs: "停止反编译(&S)"
#define BRINDLE_TEXT_STOP_BATCH "\xcd\xa3\xd6\xb9\xb7\xb4\xb1\xe0\xd2\xeb(&S)"
// completion message, before the count: "反编译完成，共创建了 "
#define BRINDLE_TEXT_BATCH_DONE_PREFIX \
    "\xb7\xb4\xb1\xe0\xd2\xeb\xcd\xea\xb3\xc9\xa3\xac\xb9\xb2\xb4\xb4\xbd\xa8\xc1\xcb "
// completion message, after the count: " 个文件！"
#define BRINDLE_TEXT_BATCH_DONE_SUFFIX " \xb8\xf6\xce\xc4\xbc\xfe\xa3\xa1"
// caption of the completion message: "系统提示"
#define BRINDLE_TEXT_SYSTEM_NOTICE "\xcf\xb5\xcd\xb3\xcc\xe1\xca\xbe"
// main window caption: "VantryJAVA源代码反编译工具 2008"
#define BRINDLE_TEXT_MAIN_CAPTION \
    "VantryJAVA\xd4\xb4\xb4\xfa\xc2\xeb\xb7\xb4\xb1\xe0\xd2\xeb\xb9\xa4\xbe\xdf 2008"
// face of the dialog font, 9 points: "宋体"
#define BRINDLE_TEXT_DIALOG_FONT "\xcb\xce\xcc\xe5"
// group box around 1000-1002: "基本反编译操作"
#define BRINDLE_TEXT_BASIC_GROUP "\xbb\xf9\xb1\xbe\xb7\xb4\xb1\xe0\xd2\xeb\xb2\xd9\xd7\xf7"
// 1000: open the default output folder: "源代码查看(&V)"
#define BRINDLE_TEXT_VIEW_DEFAULT_OUTPUT "\xd4\xb4\xb4\xfa\xc2\xeb\xb2\xe9\xbf\xb4(&V)"
// 1001: choose the viewer: "编辑器设置(&T)"
#define BRINDLE_TEXT_VIEWER_SETTINGS "\xb1\xe0\xbc\xad\xc6\xf7\xc9\xe8\xd6\xc3(&T)"
// 1002: run the registrar: "Class文件关联"
#define BRINDLE_TEXT_ASSOCIATE "Class\xce\xc4\xbc\xfe\xb9\xd8\xc1\xaa"
// group box around 1006-1009: "目录级反编译操作"
#define BRINDLE_TEXT_FOLDER_GROUP "\xc4\xbf\xc2\xbc\xbc\xb6\xb7\xb4\xb1\xe0\xd2\xeb\xb2\xd9\xd7\xf7"
// 1006: choose the source folder: "操作文件夹(&D)"
#define BRINDLE_TEXT_SOURCE_FOLDER_BUTTON "\xb2\xd9\xd7\xf7\xce\xc4\xbc\xfe\xbc\xd0(&D)"
// 1007: choose the output folder: "输出文件夹(&O)"
#define BRINDLE_TEXT_OUTPUT_FOLDER_BUTTON "\xca\xe4\xb3\xf6\xce\xc4\xbc\xfe\xbc\xd0(&O)"
// 1008: open the output folder: "源代码查看(&E)"
#define BRINDLE_TEXT_VIEW_OUTPUT "\xd4\xb4\xb4\xfa\xc2\xeb\xb2\xe9\xbf\xb4(&E)"
// group box around the two labels: "目录级反编译相关信息"
#define BRINDLE_TEXT_INFO_GROUP \
    "\xc4\xbf\xc2\xbc\xbc\xb6\xb7\xb4\xb1\xe0\xd2\xeb\xcf\xe0\xb9\xd8\xd0\xc5\xcf\xa2"
// 1012, before the source folder: "操作路径："
#define BRINDLE_TEXT_SOURCE_LABEL_PREFIX "\xb2\xd9\xd7\xf7\xc2\xb7\xbe\xb6\xa3\xba"
// 1013, before the output folder: "源文件输出："
#define BRINDLE_TEXT_OUTPUT_LABEL_PREFIX "\xd4\xb4\xce\xc4\xbc\xfe\xca\xe4\xb3\xf6\xa3\xba"
// 1013 as the window opens: "源代码输出："
#define BRINDLE_TEXT_FIRST_OUTPUT_LABEL_PREFIX "\xd4\xb4\xb4\xfa\xc2\xeb\xca\xe4\xb3\xf6\xa3\xba"
// 1014: show the About box: "关于本软件"
#define BRINDLE_TEXT_ABOUT_BUTTON "\xb9\xd8\xd3\xda\xb1\xbe\xc8\xed\xbc\xfe"
// list column 0: "源文件"
#define BRINDLE_TEXT_COLUMN_SOURCE "\xd4\xb4\xce\xc4\xbc\xfe"
// list column 1: "所在文件夹"
#define BRINDLE_TEXT_COLUMN_FOLDER "\xcb\xf9\xd4\xda\xce\xc4\xbc\xfe\xbc\xd0"
// viewer chooser title: "请选择浏览源文件的应用程序"
#define BRINDLE_TEXT_VIEWER_CHOOSER_TITLE                                                          \
    "\xc7\xeb\xd1\xa1\xd4\xf1\xe4\xaf\xc0\xc0\xd4\xb4\xce\xc4\xbc\xfe\xb5\xc4\xd3\xa6\xd3\xc3\xb3" \
    "\xcc\xd0\xf2"
// the viewer chooser's one file type: "*.exe"
#define BRINDLE_TEXT_VIEWER_FILTER "*.exe"
// source folder chooser title: "请选择要反编译的文件所在的路径"
#define BRINDLE_TEXT_SOURCE_CHOOSER_TITLE                                                          \
    "\xc7\xeb\xd1\xa1\xd4\xf1\xd2\xaa\xb7\xb4\xb1\xe0\xd2\xeb\xb5\xc4\xce\xc4\xbc\xfe\xcb\xf9\xd4" \
    "\xda\xb5\xc4\xc2\xb7\xbe\xb6"
// output folder chooser title: "请选择反编译后保存源文件的路径"
#define BRINDLE_TEXT_OUTPUT_CHOOSER_TITLE                                                          \
    "\xc7\xeb\xd1\xa1\xd4\xf1\xb7\xb4\xb1\xe0\xd2\xeb\xba\xf3\xb1\xa3\xb4\xe6\xd4\xb4\xce\xc4\xbc" \
    "\xfe\xb5\xc4\xc2\xb7\xbe\xb6"
// root of both folder choosers: "我的电脑"
#define BRINDLE_TEXT_CHOOSER_ROOT "\xce\xd2\xb5\xc4\xb5\xe7\xc4\xd4"
// a root picked as output folder: "不能选取磁盘根目录作为源代码输出路径"
#define BRINDLE_TEXT_ROOT_REFUSED                                                                  \
    "\xb2\xbb\xc4\xdc\xd1\xa1\xc8\xa1\xb4\xc5\xc5\xcc\xb8\xf9\xc4\xbf\xc2\xbc\xd7\xf7\xce\xaa\xd4" \
    "\xb4\xb4\xfa\xc2\xeb\xca\xe4\xb3\xf6\xc2\xb7\xbe\xb6"
// an output folder too long for CodeOut.ini: "不能选取过长的路径作为源代码输出路径"
#define BRINDLE_TEXT_OUTPUT_TOO_LONG                                                               \
    "\xb2\xbb\xc4\xdc\xd1\xa1\xc8\xa1\xb9\xfd\xb3\xa4\xb5\xc4\xc2\xb7\xbe\xb6\xd7\xf7\xce\xaa\xd4" \
    "\xb4\xb4\xfa\xc2\xeb\xca\xe4\xb3\xf6\xc2\xb7\xbe\xb6"
// caption of both messages: "警告"
#define BRINDLE_TEXT_WARNING "\xbe\xaf\xb8\xe6"
// About box caption: "本于本软件"
#define BRINDLE_TEXT_ABOUT_CAPTION "\xb1\xbe\xd3\xda\xb1\xbe\xc8\xed\xbc\xfe"
// About box, first line: "VantryJAVA源代码反编译工具 2008 修正版"
#define BRINDLE_TEXT_ABOUT_TITLE                                                       \
    "VantryJAVA\xd4\xb4\xb4\xfa\xc2\xeb\xb7\xb4\xb1\xe0\xd2\xeb\xb9\xa4\xbe\xdf 2008 " \
    "\xd0\xde\xd5\xfd\xb0\xe6"
// About box, the engine's credit: "本软件基于反编译引擎 jad 构建，jad 的版权归其作者所有。"
#define BRINDLE_TEXT_ABOUT_CREDIT                                                           \
    "\xb1\xbe\xc8\xed\xbc\xfe\xbb\xf9\xd3\xda\xb7\xb4\xb1\xe0\xd2\xeb\xd2\xfd\xc7\xe6 jad " \
    "\xb9\xb9\xbd\xa8\xa3\xacjad "                                                          \
    "\xb5\xc4\xb0\xe6\xc8\xa8\xb9\xe9\xc6\xe4\xd7\xf7\xd5\xdf\xcb\xf9\xd3\xd0\xa1\xa3"
// 1015, before the author: "作者："
#define BRINDLE_TEXT_AUTHOR_PREFIX "\xd7\xf7\xd5\xdf\xa3\xba"
// 1015, the author: "开发组"
#define BRINDLE_TEXT_AUTHOR_NAME "\xbf\xaa\xb7\xa2\xd7\xe9"
// About box, how to reach the author: "问题与建议请到项目主页提出"
#define BRINDLE_TEXT_ABOUT_CONTACT                                                                 \
    "\xce\xca\xcc\xe2\xd3\xeb\xbd\xa8\xd2\xe9\xc7\xeb\xb5\xbd\xcf\xee\xc4\xbf\xd6\xf7\xd2\xb3\xcc" \
    "\xe1\xb3\xf6"
// 1018: the home page, opened on a click: "https://brindle.example"
#define BRINDLE_TEXT_HOME_PAGE "https://brindle.example"
// 1014 in the About box: "确定"
#define BRINDLE_TEXT_OK "\xc8\xb7\xb6\xa8"
// the registrar's name of the class-file type: "Java程序文件"
#define BRINDLE_TEXT_FILE_TYPE_NAME "Java\xb3\xcc\xd0\xf2\xce\xc4\xbc\xfe"
// completion message, second line, before the count: "其中 "
#define BRINDLE_TEXT_FAILED_COUNT_PREFIX "\xc6\xe4\xd6\xd0 "
// completion message, second line, after the count: " 个文件反编译失败。"
#define BRINDLE_TEXT_FAILED_COUNT_SUFFIX \
    " \xb8\xf6\xce\xc4\xbc\xfe\xb7\xb4\xb1\xe0\xd2\xeb\xca\xa7\xb0\xdc\xa1\xa3"
// single-file mode, before the class file that failed: "反编译失败："
#define BRINDLE_TEXT_DECOMPILE_FAILED "\xb7\xb4\xb1\xe0\xd2\xeb\xca\xa7\xb0\xdc\xa3\xba"
// before the path of an engine that cannot be started: "无法启动反编译引擎："
#define BRINDLE_TEXT_ENGINE_MISSING \
    "\xce\xde\xb7\xa8\xc6\xf4\xb6\xaf\xb7\xb4\xb1\xe0\xd2\xeb\xd2\xfd\xc7\xe6\xa3\xba"
// why a class failed when the engine said nothing: "反编译引擎没有生成源文件"
#define BRINDLE_TEXT_NO_SOURCE_WRITTEN                                                             \
    "\xb7\xb4\xb1\xe0\xd2\xeb\xd2\xfd\xc7\xe6\xc3\xbb\xd3\xd0\xc9\xfa\xb3\xc9\xd4\xb4\xce\xc4\xbc" \
    "\xfe"
// a class that could not be taken out of its archive: "无法从压缩包中取出此文件"
#define BRINDLE_TEXT_ENTRY_UNREADABLE                                                              \
    "\xce\xde\xb7\xa8\xb4\xd3\xd1\xb9\xcb\xf5\xb0\xfc\xd6\xd0\xc8\xa1\xb3\xf6\xb4\xcb\xce\xc4\xbc" \
    "\xfe"

#endif
